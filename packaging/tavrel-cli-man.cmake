# Writes tavrel-cli's man page: the template with the COMMANDS section that the program prints
# from its own command table, so the page lists exactly the commands the program has.
# cmake -DCLI=tavrel-cli -DTEMPLATE=tavrel-cli.1.in -DVERSION=0.1 -DOUTPUT=tavrel-cli.1 -P this
execute_process(COMMAND ${CLI} --man OUTPUT_VARIABLE COMMANDS RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} --man failed: ${status}")
endif()
string(STRIP "${COMMANDS}" COMMANDS)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
