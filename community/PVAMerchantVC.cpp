#include "community/PVAMerchantVC.h"
