// The JSON writer and parser live in the rules library so that map and language readers
// can use them; this header keeps the records' include path working.
#pragma once

#include "rules/json.h"
