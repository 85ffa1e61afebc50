// The element kinds that evaluation, the trace and `describe` walk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/element_kinds.h"
#include "tests/harness.h"

namespace {

TEST(ElementKinds, EveryKindHasOneRowWhoseFieldsLieInItsRecord) {
    std::set<std::string> names;
    for (UINT32 type = ELEMENT_TYPE_STATIC_IMAGE; type <= ELEMENT_TYPE_SPRITE; ++type) {
        const host::ElementKind* kind = host::find_element_kind(static_cast<ELEMENT_TYPE>(type));
        ASSERT_NE(kind, nullptr) << type;
        EXPECT_EQ(kind->type, type);
        ASSERT_NE(kind->name, nullptr);
        EXPECT_TRUE(names.insert(kind->name).second) << kind->name << " names two kinds";
        EXPECT_LE(kind->axes.size(), host::kMaxAxes) << kind->name;

        const std::set<host::Field> sources(kind->sources.begin(), kind->sources.end());
        EXPECT_EQ(sources.size(), kind->sources.size()) << kind->name << " refreshes a variable twice";
        for (const host::Field f : kind->sources) {
            EXPECT_GE(f, sizeof(ELEMENT_HEADER)) << kind->name;
            EXPECT_LE(f + sizeof(MODULE_VAR), kind->record_size) << kind->name;
        }
        std::set<std::string> axis_names;
        std::set<host::Field> callbacks;
        for (const host::ElementAxis& axis : kind->axes) {
            EXPECT_TRUE(axis_names.insert(axis.name).second) << kind->name << " has two axes " << axis.name;
            EXPECT_TRUE(sources.count(axis.source)) << kind->name << "." << axis.name << " reads no refreshed variable";
            EXPECT_TRUE(callbacks.insert(axis.callback).second) << kind->name << "." << axis.name;
            EXPECT_GE(axis.callback, sizeof(ELEMENT_HEADER)) << kind->name;
            EXPECT_LE(axis.callback + sizeof(void (*)()), kind->record_size) << kind->name;
        }
        // What the trace and pictures rely on: a string writes text, lent
        // through a field of its own; moving images and sprites show
        // through a window.
        EXPECT_EQ(kind->text.has_value(), type == ELEMENT_TYPE_STRING) << kind->name;
        EXPECT_EQ(kind->bitmap, type != ELEMENT_TYPE_STRING) << kind->name;
        EXPECT_EQ(kind->window, type == ELEMENT_TYPE_MOVING_IMAGE || type == ELEMENT_TYPE_SPRITE) << kind->name;
        EXPECT_NE(kind->call, nullptr);
        EXPECT_NE(kind->describe, nullptr);
    }
    EXPECT_EQ(host::element_kinds().size(), names.size()) << "a row for a type the frame does not declare";
    EXPECT_EQ(host::find_element_kind(static_cast<ELEMENT_TYPE>(0)), nullptr);
    EXPECT_EQ(host::find_element_kind(static_cast<ELEMENT_TYPE>(8)), nullptr);
}

TEST(ElementKinds, AnAxisWithoutACallbackHasNothingToCall) {
    ELEMENT_SPRITE sprite{};
    sprite.header.element_type = ELEMENT_TYPE_SPRITE;
    sprite.update_y_cb = [](PELEMENT_SPRITE s) -> FLOAT64 { return s->scale_y * 2; };
    sprite.scale_y = 21;
    const host::ElementKind& kind = host::element_kind(sprite.header);
    ASSERT_EQ(kind.axes.size(), 3u);
    EXPECT_EQ(kind.call(sprite.header, kind.axes[0].callback), std::nullopt);
    EXPECT_EQ(kind.call(sprite.header, kind.axes[1].callback), 42) << "the y axis calls update_y_cb";
    EXPECT_EQ(kind.call(sprite.header, kind.axes[2].callback), std::nullopt);
}

}  // namespace
