#pragma once
#include <stdexcept>

namespace engine {

// A field value that does not fit its field; the loader adds the file and JSON path.
class ContentFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
