#include "wallet/PVACashListVC.h"
