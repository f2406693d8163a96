// An interface file that reads bank records: the layer check must refuse it.
#include "bank/record_access.h"
