#pragma once

// How the process keeps the heap it has freed.
namespace HeapPolicy {

// glibc hands freed memory back to the system as soon as 128 KiB of it lie
// at the top of an arena, and maps every block of 128 KiB or more on its own;
// each page taken again is a page fault. Building card files allocates and
// frees screens and files by the megabyte, so a build spent most of its time
// in page faults (several times its own work on a virtual machine), and
// concurrent builds queued for the process's memory map on top of that.
// glibc raises both limits by itself once it has freed a large block, but
// only as far as the last block it freed, so a build's speed depended on what
// the process had done before. This keeps blocks of up to 32 MiB (glibc's own
// ceiling) on the heap and the heap at its high-water mark up to 512 MiB, as
// large as the builds of the largest signs grow it. Call once at start-up,
// before any thread is started.
void keepFreedMemory();

} // namespace HeapPolicy
