// A companion program that reads bank records itself: the check must refuse it.
#include <bank/int32_records.h>
