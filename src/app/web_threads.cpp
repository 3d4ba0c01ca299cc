// A page runs on one thread: emscripten's C library without threads starts none (its
// pthread_create fails, and the course build then does every row itself) and lacks this call.
// The page sets course_build_threads to 1, so neither is reached.
#include <errno.h>
#include <pthread.h>

extern "C" int pthread_attr_setstack(pthread_attr_t*, void*, size_t)
{
    return ENOSYS;
}
