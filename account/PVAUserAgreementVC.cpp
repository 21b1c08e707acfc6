/*
 * Registers the user agreement screen by class name; both overrides only forward to PBBaseVC.
 */
#include "account/PVAUserAgreementVC.h"

#include "platform/ui/ScreenRegistry.h"

PAVO_REGISTER_SCREEN(PVAUserAgreementVC);

void PVAUserAgreementVC::viewDidLoad() { PBBaseVC::viewDidLoad(); }

void PVAUserAgreementVC::didReceiveMemoryWarning() { PBBaseVC::didReceiveMemoryWarning(); }
