#pragma once
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace qa {

// The visible nodes of a scene, one line each, a parent before its children (in their z order):
//   PICTURE X Y size W H scale SX SY rotation R opacity O z Z tag T touches yes|no depth D
// PICTURE is a sprite's or button's picture, a label's text in quotes, otherwise the node's kind; X Y
// is where its anchor sits and W H the size of the box it covers, both in design points; opacity is
// what it is drawn with, its parents' taken in; `touches` says whether the node itself hears touches
// (a layer or menu with a listener, an enabled button of a menu); a screen's own hit tests on its
// sprites belong to its layer.
std::vector<std::string> visibleNodeLines(const eng::Node& root);

}  // namespace qa
