// Placeholder so that the tree links while this component is being written; replaced whole.
#include "app/app.h"
namespace velmorandet {
int RunApp(App&) { return 0; }
}  // namespace velmorandet
