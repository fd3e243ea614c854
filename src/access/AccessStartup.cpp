#include "access/AccessStartup.h"

#include "access/zvDBAccess.h"
#include "access/zvZAccess.h"

namespace tarlic {

void RegisterStartupAccessClasses(TAccessRegistry& registry) {
  registry.RegisterAccessClass(TDBAccess::Class());
  registry.RegisterAccessClass(TZAccess::Class());
}

}  // namespace tarlic
