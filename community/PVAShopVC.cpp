#include "community/PVAShopVC.h"
