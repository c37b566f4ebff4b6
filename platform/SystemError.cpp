#include "SystemError.h"

#include <new>
#include <system_error>

int SystemErrorFromCode(const std::error_code& code)
{
    if (code.category() == std::generic_category())
        return SystemErrorFromErrno(code.value());
    return code.value();
}

std::string OperatorText(const std::exception& error)
{
    // A file of gigabytes or a runaway list ends here; "std::bad_alloc" means nothing to
    // the operator.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Недостаточно памяти для завершения операции.";
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const std::error_category& category = system->code().category();
        if (category == std::generic_category() || category == std::system_category())
            return SystemErrorText(SystemErrorFromCode(system->code()));
    }
    return error.what();
}
