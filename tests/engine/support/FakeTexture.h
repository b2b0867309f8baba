#pragma once
#include <string>

#include "engine/render/Texture.h"

namespace chalk::test {

// A texture that is nothing but its numbers and the file name it was made from.
class FakeTexture : public eng::Texture {
public:
    FakeTexture(const Info& info, std::string name) : name_(std::move(name)) { info_ = info; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

}  // namespace chalk::test
