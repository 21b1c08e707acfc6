#include "wallet/PVAAwardsVC.h"
