#include "shell/PVATabBarButton.h"
