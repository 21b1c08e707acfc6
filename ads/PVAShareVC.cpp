#include "ads/PVAShareVC.h"
