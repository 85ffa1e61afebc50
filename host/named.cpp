/*
 * Keeps two maps by name: the published storage, and the records bound to it. Binding writes the
 * storage address straight into a module's record and remembers the record, so that withdrawing
 * the name can clear it later. Modules must be forgotten before they unload, while their records
 * can still be reached.
 */
#include "host/named.h"

#include <algorithm>
#include <cstring>

namespace host {

void NamedVars::add(const std::string& name, void* storage, std::uint32_t type, const Module* owner) {
    entries_[name] = Entry{storage, type, owner};
}

bool NamedVars::bind(MODULE_VAR* record, const std::string& name, const Module* binder) {
    const auto found = entries_.find(name);
    if (found == entries_.end() || found->second.storage == nullptr) {
        record->var_ptr = nullptr;
        return false;
    }
    record->var_ptr = found->second.storage;
    auto& bound = bindings_[name];
    // Binding a record again refreshes its pointer without listing it twice.
    const bool known = std::any_of(bound.begin(), bound.end(), [&](const Binding& b) { return b.record == record; });
    if (!known) bound.push_back({record, binder});
    return true;
}

void NamedVars::withdraw(const std::string& name) {
    entries_.erase(name);
    const auto found = bindings_.find(name);
    if (found == bindings_.end()) return;
    for (const Binding& b : found->second) b.record->var_ptr = nullptr;
    bindings_.erase(found);
}

void NamedVars::forget_module(const Module* module) {
    // The module's own records go first, so the withdrawals below write only to those of other
    // binders.
    for (auto& [name, bound] : bindings_) {
        std::erase_if(bound, [&](const Binding& b) { return b.binder == module; });
    }
    // Names are copied because withdraw erases from the map being walked.
    std::vector<std::string> owned;
    for (const auto& [name, entry] : entries_) {
        if (entry.owner == module) owned.push_back(name);
    }
    for (const std::string& name : owned) withdraw(name);
}

std::optional<std::uint32_t> NamedVars::type(const std::string& name) const {
    const auto found = entries_.find(name);
    if (found == entries_.end()) return std::nullopt;
    return found->second.type;
}

std::optional<std::int32_t> NamedVars::value(const std::string& name) const {
    const auto found = entries_.find(name);
    if (found == entries_.end() || found->second.storage == nullptr) return std::nullopt;
    std::int32_t v;
    // Copies four bytes whatever the type code says.
    std::memcpy(&v, found->second.storage, sizeof v);
    return v;
}

}  // namespace host
