#include "SystemError.h"

#include <new>
#include <system_error>

std::string OperatorText(const std::exception& error)
{
    // A file of gigabytes or a runaway list ends here; "std::bad_alloc" means nothing to
    // the operator.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Недостаточно памяти для завершения операции.";
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const std::error_category& category = system->code().category();
        if (category == std::generic_category() || category == std::system_category())
            return SystemErrorText(system->code().value());
    }
    return error.what();
}
