#include "ads/PVADiscoveryVC.h"
