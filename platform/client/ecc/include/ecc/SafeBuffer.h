// A growable byte buffer for secrets: filled one byte at a time, read as one block, wiped when released.
#pragma once

#include <cstddef>

#define ECC_API __attribute__((visibility("default")))

namespace rqf {
namespace ecc {

class ECC_API SafeBuffer {
public:
    SafeBuffer();
    ~SafeBuffer();
    SafeBuffer(const SafeBuffer&) = delete;
    SafeBuffer& operator=(const SafeBuffer&) = delete;

    void push_back(char c);
    std::size_t size() const { return m_size; }
    const char* data() const { return m_data; }
    char* data() { return m_data; }

private:
    // Growing moves the bytes to a new block; the old block is wiped before it is freed.
    void grow();

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace ecc
}  // namespace rqf
