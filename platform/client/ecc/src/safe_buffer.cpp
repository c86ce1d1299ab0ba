/*
 * Keeps bytes in one heap block that doubles when full, from 64 upwards, and is zeroed over its
 * whole capacity before each free.
 */
#include "ecc/SafeBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace rqf {
namespace ecc {

namespace {

void wipe(char* p, std::size_t n) {
    if (p && n)
        explicit_bzero(p, n);
}

}  // namespace

SafeBuffer::SafeBuffer() = default;

SafeBuffer::~SafeBuffer() {
    wipe(m_data, m_capacity);
    std::free(m_data);
}

void SafeBuffer::grow() {
    std::size_t capacity = m_capacity ? m_capacity * 2 : 64;
    char* block = static_cast<char*>(std::malloc(capacity));
    // Thrown before anything changes, so the buffer keeps its old contents.
    if (!block)
        throw std::bad_alloc();
    if (m_size)
        std::memcpy(block, m_data, m_size);
    wipe(m_data, m_capacity);
    std::free(m_data);
    m_data = block;
    m_capacity = capacity;
}

void SafeBuffer::push_back(char c) {
    if (m_size == m_capacity)
        grow();
    m_data[m_size++] = c;
}

}  // namespace ecc
}  // namespace rqf
