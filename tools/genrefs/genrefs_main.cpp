// Placeholder so that the tree links while this component is being written; replaced whole.
int main() { return 2; }
