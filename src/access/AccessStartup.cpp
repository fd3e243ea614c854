#include "access/AccessStartup.h"

#include "access/AccessClass.h"
#include "access/DbxAccess.h"
#include "access/ZeosAccess.h"

namespace tarlic {

void RegisterStartupAccessClasses(TAccessRegistry& registry) {
  registry.RegisterAccessClass(TDBAccess::Class());
  registry.RegisterAccessClass(TZAccess::Class());
  registry.RegisterAccessClass(TExprAccess::Class());
}

}  // namespace tarlic
