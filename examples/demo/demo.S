/* TryCast(object, class): a method with a Try block around a checked cast. */
#include "vqasm.h"

        VQ_METHOD TryCast, 4
        movl    $0, -16(%ebp)
        pushl   12(%ebp)
        pushl   8(%ebp)
        VQ_CALL RuntimeCheckCast
        pushl   %eax
        VQ_CALL RuntimeUnlockObject
        VQ_MARKER VQ_KIND_HANDLER, -16, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp        /* the handler: the exception's class name */
        movl    -16(%ebp), %eax
        movl    4(%eax), %eax                   /* its class */
        pushl   4(%eax)                         /* the class's name */
        VQ_CALL RuntimeLockString
        movl    %eax, VQ_RESULT(%ebp)
        pushl   -16(%ebp)
        VQ_CALL RuntimeUnlockObject
1:
        VQ_METHOD_END

        .section .note.GNU-stack,"",@progbits
