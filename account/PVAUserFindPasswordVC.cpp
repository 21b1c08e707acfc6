/*
 * Registers the password recovery screen by class name; both overrides only forward to PBBaseVC.
 */
#include "account/PVAUserFindPasswordVC.h"

#include "platform/ui/ScreenRegistry.h"

PAVO_REGISTER_SCREEN(PVAUserFindPasswordVC);

void PVAUserFindPasswordVC::viewDidLoad() { PBBaseVC::viewDidLoad(); }

void PVAUserFindPasswordVC::didReceiveMemoryWarning() { PBBaseVC::didReceiveMemoryWarning(); }
