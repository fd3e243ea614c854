// The access classes every run starts with, registered in their units' start-up order.
#pragma once

namespace tarlic {

class TAccessRegistry;

// Registers TDBAccess, then TZAccess, then TExprAccess.
void RegisterStartupAccessClasses(TAccessRegistry& registry);

}  // namespace tarlic
