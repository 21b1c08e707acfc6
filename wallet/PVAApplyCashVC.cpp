#include "wallet/PVAApplyCashVC.h"
