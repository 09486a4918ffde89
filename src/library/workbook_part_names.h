#pragma once

// Part names inside a workbook package: the relationships part that belongs to a part, and the way a
// relationship's target names another part. Part names carry no leading '/'.

#include <string>

namespace library {

// "xl/worksheets/sheet1.xml" -> "xl/worksheets/_rels/sheet1.xml.rels"
std::string RelsPathOf(const std::string& part);

// A relationship's target as a part name of the package (no leading '/').
std::string ResolveTarget(const std::string& sourcePart, const std::string& target);

// The target to write in sourcePart's relationships for targetPart.
std::string RelativeTarget(const std::string& sourcePart, const std::string& targetPart);

}  // namespace library
