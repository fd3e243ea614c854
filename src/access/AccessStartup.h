// The access classes every run starts with, registered in their units' start-up order.
#pragma once

namespace tarlic {

class TAccessRegistry;

// Registers TDBAccess, then TZAccess (the dbExpress access class joins after them).
void RegisterStartupAccessClasses(TAccessRegistry& registry);

}  // namespace tarlic
