#pragma once
// What the unit's measuring operations find on their pins when they end: the sensor
// loops in the wrong position for the phase, or the relay without its test circuit.
#include "sim/unit/UnitPins.h"

#include <cstdint>

// The result of an operation that ends now: the scenario's result, joined by what the
// pins show. Sensor-loop words: every loop not in the position the phase measures adds
// its fault bit (0 Ohm phase: loop i above maximum, bit 4 + i; 2.2 kOhm phase: loop i below
// minimum, bit i). Relay words: without the relay-test output, 0xF6 "Ошибка реле" unless
// the scenario gave a result of its own. Other words keep the scenario's result.
std::uint8_t MeasuredResult(std::uint16_t word, std::uint8_t scripted, UnitPins& pins);
