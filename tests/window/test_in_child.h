#pragma once
// One test of this program run in a child process of its own, under an
// environment of its own: a scratch home, another language, another platform
// theme; things Qt reads once, as it starts.

#include <QString>

#include <map>
#include <optional>

namespace quillfen::testing {

// The variables to change in the child's environment: a value sets the
// variable, none removes it.
using EnvironmentChanges = std::map<QString, std::optional<QString>>;

// Runs `test` (a full name, "Suite.Name"; a disabled one too) in a child
// with the given environment; fails the calling test unless it ran and passed.
void run_test_in_child(const QString& test, const EnvironmentChanges& changes);

}  // namespace quillfen::testing
