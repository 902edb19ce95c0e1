#pragma once
// Two conversions of host values that code all over the plug-in makes: a name into its host
// atom, and a 16.16 fixed number into a floating-point one.

#include <host/HostCalls.h>
#include <host/HostTypes.h>

// The host atom of the name.
inline ASAtom Atom(const char* name) { return ASAtomFromString(name); }

// The value of a 16.16 fixed number, exactly: every fixed number is a double without
// rounding (the host's ASFixedToFloat gives a float, which keeps only 24 significant bits).
constexpr double FixedToDouble(ASFixed value) { return static_cast<double>(value) / 65536.0; }
