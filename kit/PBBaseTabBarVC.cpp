/*
 * Tab-bar base whose lifecycle overrides only call the platform's versions.
 */
#include "kit/PBBaseTabBarVC.h"

void PBBaseTabBarVC::viewDidLoad() { platform::TabBarController::viewDidLoad(); }

void PBBaseTabBarVC::didReceiveMemoryWarning() { platform::TabBarController::didReceiveMemoryWarning(); }
