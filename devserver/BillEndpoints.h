#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// "v1/user/getUserBills": the user's P币 statement, newest first, in pages of
// "pageSize" entries ("pageNumber" from 1), each page grouped by day in the
// server's time zone: "Result" {"ResultList": [{"Date": "yyyy/MM/dd", "List":
// [{"Date": "HH:mm", "Title", "Amount" (signed), "CurrentAmount" (the balance
// after), "Type" (the code)}]}]}. A day that spans two pages is a group on
// each. Filters as StatementFilter.h reads them; a malformed filter or page is
// refused.
void addBillEndpoints(ApiRouter& router);

}  // namespace devserver
