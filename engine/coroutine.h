// The coroutine support of the standard library, under one name whichever
// library the compiler brings: <coroutine>, or, in libraries that still keep
// it experimental (the one the WebAssembly build uses), <experimental/coroutine>.
// Code names kiln::coro::handle and kiln::coro::suspend_always.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace kiln::coro {
template <class Promise = void>
using handle = std::coroutine_handle<Promise>;
using suspend_always = std::suspend_always;
}  // namespace kiln::coro
#else
#include <experimental/coroutine>
namespace kiln::coro {
template <class Promise = void>
using handle = std::experimental::coroutine_handle<Promise>;
using suspend_always = std::experimental::suspend_always;
}  // namespace kiln::coro
#endif
