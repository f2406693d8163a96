// An engine file that reaches the screens through a parent folder: the check must refuse it.
#include "../buffer/session.h"
