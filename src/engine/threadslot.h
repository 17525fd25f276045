#pragma once

#include <new>
#include <pthread.h>

namespace ornivex::engine {

// One object per thread that uses it, made at its first use there and destroyed when the thread ends.
// A thread_local with a destructor would do the same, but registering that destructor ends the program
// when memory runs out; here a failed allocation throws std::bad_alloc, which ends only the line that
// asked. Meant for function-local statics: the key itself lives as long as the program.
template <typename T> class ThreadSlot {
public:
    ThreadSlot() {
        if (pthread_key_create(
                &m_key, +[](void* object) { delete static_cast<T*>(object); }) != 0)
            throw std::bad_alloc();
    }

    T& get() {
        if (auto* object = static_cast<T*>(pthread_getspecific(m_key)))
            return *object;
        auto* object = new T();
        if (pthread_setspecific(m_key, object) != 0) {
            delete object;
            throw std::bad_alloc();
        }
        return *object;
    }

private:
    pthread_key_t m_key{};
};

} // namespace ornivex::engine
