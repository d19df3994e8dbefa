#include "logistics/IronMan.h"
