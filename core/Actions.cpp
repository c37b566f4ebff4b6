/*
 * Searches kActionList row by row for an exact, case-sensitive name; nullptr means no match.
 */
#include "Actions.h"

const ActionInfo* FindAction(std::string_view name)
{
    for (const ActionInfo& info : kActionList)
        if (info.name == name)
            return &info;
    return nullptr;
}
