// A storage-layer file that reaches up into the interface: the layer check must refuse it.
#include "bank/bank.h"
#include "ui/console.h"
