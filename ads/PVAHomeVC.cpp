#include "ads/PVAHomeVC.h"
