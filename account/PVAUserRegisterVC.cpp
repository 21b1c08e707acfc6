/*
 * Registers this screen with the screen registry; both overrides only forward to PBBaseVC.
 */
#include "account/PVAUserRegisterVC.h"

#include "platform/ui/ScreenRegistry.h"

PAVO_REGISTER_SCREEN(PVAUserRegisterVC);

void PVAUserRegisterVC::viewDidLoad() { PBBaseVC::viewDidLoad(); }

void PVAUserRegisterVC::didReceiveMemoryWarning() { PBBaseVC::didReceiveMemoryWarning(); }
