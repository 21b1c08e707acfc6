#include "account/PVAUserRegisterVC.h"

#include "platform/ScreenRegistry.h"

PAVO_REGISTER_SCREEN(PVAUserRegisterVC);

void PVAUserRegisterVC::viewDidLoad() { PBBaseVC::viewDidLoad(); }

void PVAUserRegisterVC::didReceiveMemoryWarning() { PBBaseVC::didReceiveMemoryWarning(); }
