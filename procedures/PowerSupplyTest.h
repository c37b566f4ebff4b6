#pragma once
#include "context/StationContext.h"

// "Источник питания": the unit's supply under the stand's 12 V load. Revision 5 and
// lower: the operator measures two voltages, then switches the unit's supply off and on
// again while the unit checks it, and the station follows the switching by whether the
// network controller answers. Revision 6 and higher: the unit checks two voltages itself.
void ActTPowerExecute(StationContext& ctx);
