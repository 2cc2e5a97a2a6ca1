/* The exception trampoline: calls a function with one nil argument inside a
   frame in the compiled code's style, so that the exception dispatcher finds its
   handler marker like any compiled handler. An exception that escapes the function
   is handed to HandleUnhandledException, released, and the trampoline returns 0
   as if the function had returned. */

        .text
        .globl  CallWithExceptionTrampoline
        .type   CallWithExceptionTrampoline, @function
        .globl  CallWithExceptionTrampolineEnd
CallWithExceptionTrampoline:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   $0                      /* the catch variable, at -4(%ebp) */
        pushl   -4(%ebp)                /* the function's argument: nil */
        call    *8(%ebp)
.Lmarker:
        .byte   0xE9                    /* the normal path jumps over the handler */
        .long   .Lreturn - (. + 4)
        .long   0x411                   /* handler marker */
        .word   0
        .word   -4                      /* catch variable offset */
.Lhandler:
        leal    -8(%ebp), %esp
        pushl   -4(%ebp)
        call    HandleUnhandledException
        movl    -4(%ebp), %eax
        movl    %eax, (%esp)
        call    RuntimeUnlockObject
        xorl    %eax, %eax
        xorl    %edx, %edx
.Lreturn:
        leave
        ret
CallWithExceptionTrampolineEnd:
        .size   CallWithExceptionTrampoline, . - CallWithExceptionTrampoline
        .section .note.GNU-stack,"",@progbits
