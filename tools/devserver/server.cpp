#include "tools/devserver/server.h"
