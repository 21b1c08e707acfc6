#include "shell/PVANavigationVC.h"
