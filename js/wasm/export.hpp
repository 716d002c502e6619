#pragma once

// VANTARIS_EXPORT(name): a function the module exports to JavaScript by that name.
#define VANTARIS_EXPORT(name) extern "C" __attribute__((export_name(#name)))
