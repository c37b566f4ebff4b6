#pragma once
// The simulated microcontroller of a chip, described by the station's own chip table,
// so the simulation and the program agree on sizes, pages and signature by
// construction. Only the factory configuration bytes come from elsewhere (the data
// sheet; for the ATmega16 low fuse 0xE1, high fuse 0x99).
#include "programmer/ChipTypes.h"
#include "sim/programmer/VirtualMcu.h"

McuDescription DescribeChip(TChipType chipType);

// The unit's chip, an ATmega16: the one on the virtual station's programmer, whose
// memories a scenario's chip statements name by address. Described once.
const McuDescription& UnitChip();
