// Named panel variables: storage a module publishes under a name, and the
// records of other modules bound to it.
//
// Withdrawing a name clears the pointer of every record bound to it, so no
// module keeps the address of storage that may be unloaded with its owner.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame/gauges.h"

namespace host {

class Module;

class NamedVars {
public:
    // Publishes (or republishes) storage under the name.
    void add(const std::string& name, void* storage, std::uint32_t type, const Module* owner);
    // Writes the storage's address into the record; false when no storage is
    // registered under the name (the record's pointer is then cleared).
    bool bind(MODULE_VAR* record, const std::string& name, const Module* binder);
    // Withdraws the name and clears every record bound to it.
    void withdraw(const std::string& name);

    // A module is about to unload: withdraw what it published and forget the
    // records of its own that were bound, since they go with it.
    void forget_module(const Module* module);

    bool registered(const std::string& name) const { return entries_.count(name) != 0; }
    // The 32-bit value in the storage of a registered name.
    std::optional<std::int32_t> value(const std::string& name) const;
    // The type code a registered name was published with.
    std::optional<std::uint32_t> type(const std::string& name) const;

private:
    struct Entry {
        void* storage = nullptr;
        std::uint32_t type = 0;
        const Module* owner = nullptr;
    };
    struct Binding {
        MODULE_VAR* record;
        const Module* binder;
    };
    std::map<std::string, Entry> entries_;
    std::map<std::string, std::vector<Binding>> bindings_;
};

}  // namespace host
