#pragma once

#include <string>

namespace archive {

// An object sent to the archive, by its SOP class and instance.
struct ObjectReference {
    std::string sop_class_uid;
    std::string sop_instance_uid;

    bool operator==(const ObjectReference&) const = default;
};

}  // namespace archive
