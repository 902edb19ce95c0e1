/*
 * Keeps marked symbols visible outside their shared library, even under -fvisibility=hidden.
 */
#pragma once

#define QS_PLATFORM_API __attribute__((visibility("default")))
